-- Which parameter codes each booster model's panel shows, and under which name.
-- Only TEMP helper tables are made here; 40-paramproperty.sql turns them into the
-- ParamProperty rows. TEMP tables live on the build connection and never reach the file.

-- Booster models: equipment type (two hex digits) -> the panel that shows it.
-- Type 0B reuses the Birch panel; types 13 and 14 the frequency-selective panel, and
-- type 14 switches to the Aspen panel when its RF type is ClassB, so it lists both.
CREATE TEMP TABLE Model (EquipmentType TEXT, Panel TEXT);
INSERT INTO Model (EquipmentType, Panel) VALUES
  ('01', 'Alder'),
  ('02', 'Linden'),
  ('03', 'Larch'),
  ('04', 'Hickory'),
  ('05', 'Hazel'),
  ('06', 'Hawthorn'),
  ('07', 'Maple'),
  ('08', 'Spruce'),
  ('09', 'Birch'),
  ('0A', 'Redwood'),
  ('0B', 'Birch'),
  ('0C', 'Redwood2'),
  ('0D', 'Poplar'),
  ('0E', 'Olive'),
  ('0F', 'Myrtle'),
  ('10', 'Aspen'),
  ('11', 'Cedar'),
  ('12', 'Tamarack'),
  ('13', 'Cypress'),
  ('14', 'Cypress'),
  ('14', 'Aspen');

-- Columns of the band grid. A row of band slot b (4 ... B) has in each column the code
--   Slot5Code + Step * (b - 5)
-- that is the code the column carries at slot 5, moved by Step per slot: attenuation
-- 0470/0471 + 2d, band on/off 0410/0418 + d, the 05cX and 03bX families move by 0x10.
-- The Tamarack columns are fixed codes of its single slot-5 band (Step 0).
-- Attributes: data type, unit (or scale code), settable, object length; a code reached
-- from several columns must get the same type, unit and length (the build checks it);
-- it is settable when any column that carries it is.
CREATE TEMP TABLE GridColumn (Col TEXT, Dir TEXT, Slot5Code INTEGER, Step INTEGER,
                              Label TEXT, ParamType TEXT, ParamUnit TEXT, CanSet TEXT,
                              Len TEXT);
INSERT INTO GridColumn VALUES
  -- Attenuation: uint1 dB, settable 0-31.
  ('ATT',    'U', 0x0470, 2,    'Attenuation',             '12', '01', '01', '04'),
  ('ATT',    'D', 0x0471, 2,    'Attenuation',             '12', '01', '01', '04'),
  -- Manual attenuation: sint1 dB (the report charts it from -10 dB).
  ('MAN',    'U', 0x054B, 0x10, 'Manual Attenuation',      '11', '01', '00', '04'),
  ('MAN',    'D', 0x054C, 0x10, 'Manual Attenuation',      '11', '01', '00', '04'),
  ('AGC',    'U', 0x054D, 0x10, 'AGC Attenuation',         '12', '01', '00', '04'),
  ('AGC',    'D', 0x054E, 0x10, 'AGC Attenuation',         '12', '01', '00', '04'),
  ('GAIN',   'U', 0x0544, 0x10, 'Gain',                    '12', '01', '00', '04'),
  ('GAIN',   'D', 0x0545, 0x10, 'Gain',                    '12', '01', '00', '04'),
  -- Uplink output power and downlink outside signal strength: sint1 dBm, whole numbers
  -- (the antenna tool compares them as integers and asks for one byte).
  ('OUT',    'U', 0x0541, 0x10, 'Output Power',            '11', '02', '00', '04'),
  ('OUT',    'D', 0x0542, 0x10, 'Outside Signal Strength', '11', '02', '00', '04'),
  -- Link state Active / Sleep / OFF.
  ('STATUS', 'U', 0x054A, 0x10, 'Status',                  '09', '00', '00', '04'),
  ('STATUS', 'D', 0x0549, 0x10, 'Status',                  '09', '00', '00', '04'),
  ('ONOFF',  'U', 0x0410, 1,    'Band On/Off',             '01', '00', '01', '04'),
  ('ONOFF',  'D', 0x0418, 1,    'Band On/Off',             '01', '00', '01', '04'),
  -- Alarms Normal / Alert.
  ('OVER',   'U', 0x0354, 0x10, 'Over Power',              '03', '00', '00', '04'),
  ('OVER',   'D', 0x0350, 0x10, 'Over Power',              '03', '00', '00', '04'),
  ('OSC',    'U', 0x0358, 0x10, 'Oscillation',             '03', '00', '00', '04'),
  ('OSC',    'D', 0x035A, 0x10, 'Oscillation',             '03', '00', '00', '04'),
  ('MSO',    'U', 0x035C, 0x10, 'Manual Shut Off',         '03', '00', '00', '04'),
  ('MSO',    'D', 0x035D, 0x10, 'Manual Shut Off',         '03', '00', '00', '04'),
  -- Hidden power-offset column: sint1 dB, settable. The public-safety panels caption
  -- the same codes "Power Th".
  ('OFFSET', 'U', 0x0450, 2,    'Power Offset',            '11', '01', '01', '04'),
  ('OFFSET', 'D', 0x0451, 2,    'Power Offset',            '11', '01', '01', '04'),
  ('PWRTH',  'U', 0x0450, 2,    'Power Threshold',         '11', '01', '01', '04'),
  ('PWRTH',  'D', 0x0451, 2,    'Power Threshold',         '11', '01', '01', '04'),
  -- Public-safety columns.
  ('OPPWR',  'U', 0x05C0, 2,    'Operation Power',         '11', '02', '00', '04'),
  ('OPPWR',  'D', 0x05C1, 2,    'Operation Power',         '11', '02', '00', '04'),
  ('CURST',  'U', 0x035E, 0x10, 'Current Status',          '03', '00', '00', '04'),
  ('CURST',  'D', 0x035F, 0x10, 'Current Status',          '03', '00', '00', '04'),
  ('ATTOFF', 'U', 0x0460, 2,    'ATT Offset',              '11', '01', '01', '04'),
  ('ATTOFF', 'D', 0x0461, 2,    'ATT Offset',              '11', '01', '01', '04'),
  ('BIAS',   'U', 0x0320, 2,    'Power Bias',              '11', '01', '01', '04'),
  ('BIAS',   'D', 0x0321, 2,    'Power Bias',              '11', '01', '01', '04'),
  -- Tamarack's hidden columns. 054B/054C and 0450/0451 are the manual attenuation and
  -- power offset codes of the other models, so they keep those codes' type and unit.
  ('T_PBIAS','U', 0x054B, 0,    'Power Bias',              '11', '01', '01', '04'),
  ('T_PBIAS','D', 0x054C, 0,    'Power Bias',              '11', '01', '01', '04'),
  ('T_GBIAS','U', 0x0450, 0,    'Gain Bias',               '11', '01', '01', '04'),
  ('T_GBIAS','D', 0x0451, 0,    'Gain Bias',               '11', '01', '01', '04'),
  ('T_PAGC', 'U', 0x05A3, 0,    'Power AGC',               '16', '08', '01', '05'),
  ('T_PAGC', 'D', 0x05A4, 0,    'Power AGC',               '16', '08', '01', '05'),
  ('T_VBIAS','U', 0x05A6, 0,    'Vol Bias',                '11', '02', '01', '04'),
  ('T_VBIAS','D', 0x05A7, 0,    'Vol Bias',                '11', '02', '01', '04');

-- Column sets: which columns a kind of band row carries.
CREATE TEMP TABLE ColumnSet (ColumnSet TEXT, Col TEXT);
INSERT INTO ColumnSet (ColumnSet, Col)
  -- The common grid: eleven columns per direction.
  SELECT 'STD', value FROM json_each('["ATT","MAN","AGC","GAIN","OUT","STATUS","ONOFF","OVER","OSC","MSO","OFFSET"]')
  -- Public-safety grid: operation power and current status added, the hidden
  -- power threshold and ATT offset columns; PSB also has the hidden power bias.
  UNION ALL SELECT 'PS', value FROM json_each('["ATT","MAN","AGC","GAIN","OUT","STATUS","ONOFF","OVER","OSC","MSO","OPPWR","CURST","PWRTH","ATTOFF"]')
  UNION ALL SELECT 'PSB', value FROM json_each('["ATT","MAN","AGC","GAIN","OUT","STATUS","ONOFF","OVER","OSC","MSO","OPPWR","CURST","PWRTH","ATTOFF","BIAS"]')
  -- Tamarack: no manual attenuation, no band on/off (its band mode is 0404), no manual
  -- shut off; four hidden columns of its own.
  UNION ALL SELECT 'TAM', value FROM json_each('["ATT","AGC","GAIN","OUT","STATUS","OVER","OSC","T_PBIAS","T_GBIAS","T_PAGC","T_VBIAS"]')
  -- RF State page of the frequency-selective panel.
  UNION ALL SELECT 'RF', value FROM json_each('["ATT","MAN","AGC","STATUS","ONOFF","OVER","OSC","MSO","PWRTH","ATTOFF"]')
  -- Partial rows of Birch and Maple (WIFI, HDTV).
  UNION ALL SELECT 'BIRCH_WIFI', value FROM json_each('["ONOFF","STATUS"]')
  UNION ALL SELECT 'MAPLE_WIFI', value FROM json_each('["ATT","MAN","AGC","GAIN","OUT","OFFSET"]')
  UNION ALL SELECT 'MAPLE_HDTV', value FROM json_each('["ATT","MAN"]');

-- Band rows with codes of their own, per panel: band name token, slot, directions
-- ('U', 'D' or 'UD') and column set. Rows that only repeat another row's values
-- (the LTE-V downlink of the five-band panels, Cedar's ESMR rows, the PS800 uplink of
-- the public-safety panels) carry no codes and are not listed.
-- The token starts every name of the row's parameters; history keeps the tokens
-- 5G, LTE_A, LTE_V, Cellular, PCS, AWS, WIFI, HDTV, ESMR, EPCS, EAWS, WCS.
CREATE TEMP TABLE GridRow (Panel TEXT, Band TEXT, Slot INTEGER, Dir TEXT, ColumnSet TEXT);
INSERT INTO GridRow (Panel, Band, Slot, Dir, ColumnSet) VALUES
  ('Alder',    'LTE_A',    5,   'UD', 'STD'),
  ('Alder',    'LTE_V',    6,   'U',  'STD'),
  ('Alder',    'Cellular', 7,   'UD', 'STD'),
  ('Alder',    'PCS',      8,   'UD', 'STD'),
  ('Alder',    'AWS',      9,   'UD', 'STD'),

  ('Linden',   'LTE_A',    5,   'UD', 'STD'),
  ('Linden',   'LTE_V',    6,   'U',  'STD'),
  ('Linden',   'Cellular', 7,   'UD', 'STD'),
  ('Linden',   'PCS',      8,   'UD', 'STD'),
  ('Linden',   'AWS',      9,   'UD', 'STD'),

  ('Myrtle',   'LTE_A',    5,   'UD', 'STD'),
  ('Myrtle',   'LTE_V',    6,   'U',  'STD'),
  ('Myrtle',   'Cellular', 7,   'UD', 'STD'),
  ('Myrtle',   'PCS',      8,   'UD', 'STD'),
  ('Myrtle',   'AWS',      9,   'UD', 'STD'),

  ('Olive',    'PCS',      8,   'UD', 'STD'),
  ('Olive',    'LTE2600',  9,   'UD', 'STD'),

  ('Cedar',    '5G',       4,   'UD', 'STD'),
  ('Cedar',    'LTE_A',    5,   'UD', 'STD'),
  ('Cedar',    'LTE_V',    6,   'U',  'STD'),
  ('Cedar',    'Cellular', 7,   'UD', 'STD'),
  ('Cedar',    'EPCS',     8,   'UD', 'STD'),
  ('Cedar',    'EAWS',     9,   'UD', 'STD'),
  ('Cedar',    'WCS',      0xA, 'UD', 'STD'),

  ('Birch',    'LTE_A',    5,   'UD', 'STD'),
  ('Birch',    'LTE_V',    6,   'U',  'STD'),
  ('Birch',    'Cellular', 7,   'UD', 'STD'),
  ('Birch',    'PCS',      8,   'UD', 'STD'),
  ('Birch',    'AWS',      9,   'UD', 'STD'),
  ('Birch',    'WIFI',     0xA, 'D',  'BIRCH_WIFI'),
  ('Birch',    'HDTV',     0xB, 'D',  'STD'),

  ('Maple',    'LTE_A',    5,   'UD', 'STD'),
  ('Maple',    'LTE_V',    6,   'U',  'STD'),
  ('Maple',    'Cellular', 7,   'UD', 'STD'),
  ('Maple',    'PCS',      8,   'UD', 'STD'),
  ('Maple',    'AWS',      9,   'UD', 'STD'),
  ('Maple',    'WIFI',     0xA, 'D',  'MAPLE_WIFI'),
  ('Maple',    'HDTV',     0xB, 'D',  'MAPLE_HDTV'),

  ('Hazel',    'LTE_A',    5,   'UD', 'STD'),
  ('Hazel',    'Cellular', 7,   'UD', 'STD'),
  ('Hazel',    'PCS',      8,   'UD', 'STD'),

  ('Hickory',  'Cellular', 7,   'UD', 'STD'),
  ('Hickory',  'PCS',      8,   'UD', 'STD'),
  ('Hickory',  'AWS',      9,   'UD', 'STD'),

  ('Hawthorn', 'LTE_V',    6,   'UD', 'STD'),
  ('Hawthorn', 'Cellular', 7,   'UD', 'STD'),
  ('Hawthorn', 'PCS',      8,   'UD', 'STD'),

  ('Larch',    'Cellular', 7,   'UD', 'STD'),
  ('Larch',    'PCS',      8,   'UD', 'STD'),

  ('Spruce',   'PS700',    5,   'UD', 'PS'),
  ('Spruce',   'PS800',    6,   'D',  'PS'),
  ('Spruce',   'SMR900',   7,   'UD', 'PS'),

  ('Redwood',  'PS700',    5,   'UD', 'PSB'),
  ('Redwood',  'PS800',    6,   'D',  'PSB'),
  ('Redwood',  'SMR900',   7,   'UD', 'PSB'),

  ('Redwood2', 'PS700',    5,   'UD', 'PSB'),

  ('Poplar',   'PS700',    5,   'UD', 'PSB'),
  ('Poplar',   'PS800',    6,   'D',  'PSB'),

  ('Aspen',    'PS700',    5,   'UD', 'PS'),
  ('Aspen',    'PS800',    6,   'D',  'PS'),

  -- The 28 GHz band is a 5G band: the 5G token keeps its readings in the history.
  ('Tamarack', '5G',       5,   'UD', 'TAM'),

  ('Cypress',  'PS700',    5,   'UD', 'RF'),
  ('Cypress',  'PS800',    6,   'D',  'RF');

-- Captions a panel gives a column differently from the others.
CREATE TEMP TABLE ColumnLabel (Panel TEXT, Col TEXT, Label TEXT);
INSERT INTO ColumnLabel (Panel, Col, Label) VALUES
  ('Myrtle', 'MAN', 'Oscillation AGC');

-- Parameters outside the band grid, per panel: versions and the status area.
-- Booster-wide alarms and switches are named "Booster ...": the history's alert list
-- shows the first word of a name as the band, so "Booster" stands there for the whole
-- booster instead of a broken-off word of the caption.
CREATE TEMP TABLE PanelCode (Panel TEXT, Code TEXT, Name TEXT);
INSERT INTO PanelCode (Panel, Code, Name)
  SELECT value, '000A', 'Orvane Software Version' FROM json_each('["Alder","Linden","Myrtle","Olive","Cedar","Birch","Maple","Hazel","Hickory","Hawthorn","Larch","Tamarack"]')
  UNION ALL SELECT value, '000A', 'Orvane Version' FROM json_each('["Spruce","Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '0030', 'Booster Version' FROM json_each('["Spruce","Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '0308', 'Booster Connection Status' FROM json_each('["Alder","Linden","Myrtle","Olive","Cedar","Birch","Maple","Hazel","Hickory","Hawthorn","Larch"]')
  UNION ALL SELECT 'Spruce', '0308', 'Booster Connection'
  UNION ALL SELECT value, '0170', 'VoLTE' FROM json_each('["Alder","Cedar"]')
  UNION ALL SELECT value, '0309', 'Sim Card' FROM json_each('["Cedar","Tamarack"]')
  UNION ALL SELECT value, '0510', 'Sum Power' FROM json_each('["Spruce","Redwood"]')
  UNION ALL SELECT value, '030E', 'Booster Device Status' FROM json_each('["Spruce","Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '0317', 'Booster Outdoor Antenna' FROM json_each('["Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '0314', 'Booster Indoor Antenna' FROM json_each('["Redwood","Redwood2","Poplar"]')
  UNION ALL SELECT value, '031D', 'Booster In1 Alarm' FROM json_each('["Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '031E', 'Booster In2 Alarm' FROM json_each('["Redwood","Redwood2","Poplar","Aspen","Cypress"]')
  UNION ALL SELECT value, '0318', 'Booster Power Supply' FROM json_each('["Aspen","Cypress"]')
  UNION ALL SELECT 'Tamarack', '0404', '5G Band Mode'
  -- The DIF modules' own versions on the frequency-selective panel.
  UNION ALL SELECT 'Cypress', '000B', 'DIF A MCU Version'
  UNION ALL SELECT 'Cypress', '000C', 'DIF B MCU Version'
  UNION ALL SELECT 'Cypress', '000D', 'DIF A FPGA Version'
  UNION ALL SELECT 'Cypress', '000E', 'DIF B FPGA Version';

-- The frequency-selective panel's band pages: base 0200 (PS700) and 0600 (PS800),
-- 32 channels each; channel n (0-31) has one code per column at base + offset + n.
CREATE TEMP TABLE CypressBand (Base INTEGER, Band TEXT);
INSERT INTO CypressBand VALUES (0x0200, 'PS700'), (0x0600, 'PS800');

CREATE TEMP TABLE CypressChannelColumn (Offset INTEGER, Label TEXT, ParamType TEXT,
                                        ParamUnit TEXT, CanSet TEXT, Len TEXT);
INSERT INTO CypressChannelColumn VALUES
  -- Centre frequency in kHz on the wire (uint4, scale 1000), shown in MHz.
  (0x00, 'Center Frequency', '19', '63', '01', '07'),
  (0x20, 'Switch',           '01', '00', '01', '04'),
  (0x40, 'Uplink ATT',       '12', '01', '01', '04'),
  (0x60, 'Downlink ATT',     '12', '01', '01', '04'),
  (0x80, 'Uplink Pin',       '11', '02', '00', '04'),
  (0xA0, 'Downlink Pin',     '11', '02', '00', '04');

-- Codes a band page has once: the DIF State group (0x0400 apart between the bands),
-- the bandwidth list, and the hidden auxiliary channel of the 700 MHz page
-- (OnlyBase limits a code to one band).
CREATE TEMP TABLE CypressBandCode (Offset INTEGER, OnlyBase INTEGER, Label TEXT,
                                   ParamType TEXT, ParamUnit TEXT, CanSet TEXT, Len TEXT);
INSERT INTO CypressBandCode VALUES
  (0xE0, NULL,   'DIF Uplink Input ATT',              '12', '01', '01', '04'),
  (0xE1, NULL,   'DIF Downlink Input ATT',            '12', '01', '01', '04'),
  (0xE2, NULL,   'DIF Uplink Output ATT',             '12', '01', '01', '04'),
  (0xE3, NULL,   'DIF Downlink Output ATT',           '12', '01', '01', '04'),
  (0xE4, NULL,   'DIF Uplink Sleep Threshold',        '11', '02', '01', '04'),
  (0xE5, NULL,   'DIF Downlink Sleep Threshold',      '11', '02', '01', '04'),
  (0xE6, NULL,   'DIF Alert',                         '03', '00', '00', '04'),
  (0xF0, NULL,   'Bandwidth',                         '31', '00', '01', '04'),
  (0xF1, 0x0200, 'Auxiliary Channel Center Frequency','19', '63', '01', '07'),
  (0xF2, 0x0200, 'Auxiliary Channel Switch',          '01', '00', '01', '04'),
  (0xF3, 0x0200, 'Auxiliary Channel Uplink ATT',      '12', '01', '01', '04'),
  (0xF4, 0x0200, 'Auxiliary Channel Downlink ATT',    '12', '01', '01', '04'),
  (0xF5, 0x0200, 'Auxiliary Channel Uplink Pin',      '11', '02', '00', '04'),
  (0xF6, 0x0200, 'Auxiliary Channel Downlink Pin',    '11', '02', '00', '04');

-- Codes of the Orvane unit itself, named for every model and for type 00 (a unit
-- whose model is not known yet, e.g. in the packet resolver before identification):
-- identity, network settings (read and written by the add-booster window), reboot
-- and restore, and the unit's software version.
CREATE TEMP TABLE UnitCode (Code TEXT, Name TEXT);
INSERT INTO UnitCode (Code, Name) VALUES
  ('0003', 'Equipment Type'),
  ('0022', 'Orvane ID Code'),
  ('0101', 'Site Number'),
  ('0102', 'Equipment Number'),
  ('0130', 'Server IP'),
  ('0131', 'Server Port'),
  ('0133', 'Orvane IP'),
  ('0134', 'Orvane Port'),
  ('0135', 'Orvane Subnet Mask'),
  ('0136', 'Orvane Default Gateway'),
  ('0137', 'MAC Address'),
  ('0138', 'Auto Search IP'),
  ('0139', 'Server Address Mode'),
  ('013A', 'Server Domain Name'),
  ('0180', 'Reboot Orvane'),
  ('0181', 'Restore Default Settings');

-- Names that belong to one equipment type rather than to a whole panel.
CREATE TEMP TABLE TypeCode (EquipmentType TEXT, Code TEXT, Name TEXT);
INSERT INTO TypeCode (EquipmentType, Code, Name) VALUES
  -- The RF type list is shown only for type 14, on both of its panels.
  ('14', '031F', 'RF Type'),
  ('00', '000A', 'Orvane Software Version');
