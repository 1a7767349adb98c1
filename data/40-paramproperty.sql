-- ParamProperty: one row per parameter code, built from the panel tables of
-- 30-panels.sql.
--   ParamType  data type (two hex digits) the value conversion knows
--   ParamUnit  unit code of UnitName, or above 60 a scale code of ProportionalName
--   CanSet     "01" when the unit accepts a set of the code on every model that names it
--   SetTypes   the equipment types (two hex digits, each followed by ";") on which the
--              code may be set although CanSet is not "01": a code that one model reuses
--              for a settable value (Tamarack's power bias on the manual attenuation
--              codes 054B/054C). A client that does not read this column sees the code
--              as read-only everywhere, which is the safe side.
--   Len        object length in hex: length byte + two code bytes + value bytes
--   Flag       not read by the client; we keep "01" for alarm parameters (type 03)
--   Name       "type*x:name;&" for every equipment type that shows the code

-- Attributes of the codes outside the band grid.
CREATE TEMP TABLE CodeAttr (Code TEXT, ParamType TEXT, ParamUnit TEXT, CanSet TEXT, Len TEXT);
INSERT INTO CodeAttr (Code, ParamType, ParamUnit, CanSet, Len) VALUES
  -- Versions: 20-character strings.
  ('000A', '21', '00', '00', '17'),
  ('000B', '21', '00', '00', '17'),
  ('000C', '21', '00', '00', '17'),
  ('000D', '21', '00', '00', '17'),
  ('000E', '21', '00', '00', '17'),
  ('0030', '21', '00', '00', '17'),
  -- Identity: model (top bit ignored), 24-character ID code, site number shown in
  -- reading order, sub-device number.
  ('0003', '30', '00', '00', '04'),
  ('0022', '21', '00', '00', '1B'),
  ('0101', '10', '00', '01', '07'),
  ('0102', '12', '00', '00', '04'),
  -- Network settings of the unit.
  ('0130', '23', '00', '01', '07'),
  ('0131', '16', '00', '01', '05'),
  ('0133', '23', '00', '01', '07'),
  ('0134', '16', '00', '01', '05'),
  ('0135', '23', '00', '01', '07'),
  ('0136', '23', '00', '01', '07'),
  ('0137', '24', '00', '01', '09'),
  ('0138', '31', '00', '01', '04'),
  ('0139', '31', '00', '01', '04'),
  ('013A', '21', '00', '01', '35'),
  -- Commands: writing 01 reboots the unit or restores its defaults.
  ('0180', '12', '00', '01', '04'),
  ('0181', '12', '00', '01', '04'),
  -- Status area. VoLTE is a check box: uint1 shows "1" when on.
  ('0170', '12', '00', '01', '04'),
  ('0308', '03', '00', '00', '04'),
  ('0309', '31', '00', '01', '04'),
  ('030E', '03', '00', '00', '04'),
  ('0314', '03', '00', '00', '04'),
  ('0317', '03', '00', '00', '04'),
  ('031D', '03', '00', '00', '04'),
  ('031E', '03', '00', '00', '04'),
  ('0318', '01', '00', '01', '04'),
  ('031F', '31', '00', '01', '04'),
  ('0404', '31', '00', '01', '04'),
  -- Sum power: uint2 in tenths of a watt.
  ('0510', '16', '64', '00', '05');

-- Frequency-selective panel: channel columns and once-per-band codes.
WITH RECURSIVE Channel(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM Channel WHERE n < 31)
INSERT INTO CodeAttr (Code, ParamType, ParamUnit, CanSet, Len)
  SELECT printf('%04X', b.Base + c.Offset + Channel.n), c.ParamType, c.ParamUnit, c.CanSet, c.Len
  FROM CypressBand b, CypressChannelColumn c, Channel
  UNION ALL
  SELECT printf('%04X', b.Base + k.Offset), k.ParamType, k.ParamUnit, k.CanSet, k.Len
  FROM CypressBand b JOIN CypressBandCode k ON k.OnlyBase IS NULL OR k.OnlyBase = b.Base;

WITH RECURSIVE Channel(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM Channel WHERE n < 31)
INSERT INTO PanelCode (Panel, Code, Name)
  SELECT 'Cypress', printf('%04X', b.Base + c.Offset + Channel.n),
         b.Band || ' Channel ' || (Channel.n + 1) || ' ' || c.Label
  FROM CypressBand b, CypressChannelColumn c, Channel
  UNION ALL
  SELECT 'Cypress', printf('%04X', b.Base + k.Offset), b.Band || ' ' || k.Label
  FROM CypressBand b JOIN CypressBandCode k ON k.OnlyBase IS NULL OR k.OnlyBase = b.Base;

-- Band grid codes per panel: "<band> Uplink|Downlink <column>".
CREATE TEMP TABLE GridCode AS
  SELECT r.Panel, printf('%04X', c.Slot5Code + c.Step * (r.Slot - 5)) AS Code,
         r.Band || CASE c.Dir WHEN 'U' THEN ' Uplink ' ELSE ' Downlink ' END
                || coalesce(l.Label, c.Label) AS Name,
         c.ParamType, c.ParamUnit, c.CanSet, c.Len
  FROM GridRow r
  JOIN ColumnSet s ON s.ColumnSet = r.ColumnSet
  JOIN GridColumn c ON c.Col = s.Col AND instr(r.Dir, c.Dir) > 0
  LEFT JOIN ColumnLabel l ON l.Panel = r.Panel AND l.Col = c.Col;

-- One name per code and equipment type. The UNIQUE constraint stops the build when
-- two panels of one type would name a code differently.
CREATE TEMP TABLE Entry (Code TEXT, EquipmentType TEXT, Name TEXT,
                         UNIQUE (Code, EquipmentType));
INSERT INTO Entry (Code, EquipmentType, Name)
  SELECT g.Code, m.EquipmentType, g.Name FROM GridCode g JOIN Model m USING (Panel)
  UNION
  SELECT p.Code, m.EquipmentType, p.Name FROM PanelCode p JOIN Model m USING (Panel)
  UNION
  SELECT u.Code, t.EquipmentType, u.Name
  FROM UnitCode u, (SELECT DISTINCT EquipmentType FROM Model UNION SELECT '00') t
  UNION
  SELECT Code, EquipmentType, Name FROM TypeCode;

-- Attributes per code. A code reached from several grid columns must agree on type,
-- unit and length (else the primary key stops the build); settable if any says so.
CREATE TEMP TABLE Attr (Code TEXT PRIMARY KEY, ParamType TEXT, ParamUnit TEXT,
                        CanSet TEXT, Len TEXT);
INSERT INTO Attr (Code, ParamType, ParamUnit, CanSet, Len)
  SELECT Code, ParamType, ParamUnit, max(CanSet), Len
  FROM (SELECT Code, ParamType, ParamUnit, CanSet, Len FROM GridCode
        UNION ALL
        SELECT Code, ParamType, ParamUnit, CanSet, Len FROM CodeAttr)
  GROUP BY Code, ParamType, ParamUnit, Len;

-- Settability per code and equipment type, from the grid columns that carry the code on
-- that model. A code settable on some models and read-only on others is "mixed": its
-- CanSet stays "00" and SetTypes lists the models that may set it.
CREATE TEMP TABLE TypeSet AS
  SELECT g.Code, m.EquipmentType, max(g.CanSet) AS CanSet
  FROM GridCode g JOIN Model m USING (Panel)
  GROUP BY g.Code, m.EquipmentType;
CREATE TEMP TABLE MixedSet AS
  SELECT Code,
         (SELECT group_concat(EquipmentType || ';', '')
            FROM (SELECT EquipmentType FROM TypeSet t
                  WHERE t.Code = s.Code AND t.CanSet = '01' ORDER BY EquipmentType)) AS SetTypes
  FROM TypeSet s
  GROUP BY Code
  HAVING min(CanSet) = '00' AND max(CanSet) = '01';
UPDATE Attr SET CanSet = '00' WHERE Code IN (SELECT Code FROM MixedSet);

-- Every named code needs attributes and every attributed code a name.
CREATE TEMP TABLE BuildCheck (Problem TEXT, Failures INTEGER CHECK (Failures = 0));
INSERT INTO BuildCheck
  SELECT 'named codes without attributes', count(*) FROM
    (SELECT DISTINCT Code FROM Entry WHERE Code NOT IN (SELECT Code FROM Attr));
INSERT INTO BuildCheck
  SELECT 'codes with attributes but no name', count(*) FROM
    (SELECT Code FROM Attr WHERE Code NOT IN (SELECT Code FROM Entry));

INSERT INTO ParamProperty (ParamCode, Flag, ParamType, ParamUnit, CanSet, Len, Name, SetTypes)
  SELECT a.Code,
         CASE a.ParamType WHEN '03' THEN '01' ELSE '00' END,
         a.ParamType, a.ParamUnit, a.CanSet, a.Len, n.Name, coalesce(x.SetTypes, '')
  FROM Attr a
  LEFT JOIN MixedSet x USING (Code)
  JOIN (SELECT DISTINCT Code,
               group_concat(EquipmentType || '*x:' || Name || ';&', '')
                 OVER (PARTITION BY Code ORDER BY EquipmentType
                       ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS Name
        FROM Entry) n USING (Code)
  ORDER BY a.Code;
