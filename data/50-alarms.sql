-- TypeParameterString: the alarm summary of each booster model, the codes of every
-- Normal/Alert parameter (data type 03) its panel shows, in code order, each followed
-- by ";". Derived from the names built in 40-paramproperty.sql so that it always
-- matches what the panels show. Type 00 is no model and gets no summary.
INSERT INTO TypeParameterString (EquipmentType, ListStr)
  SELECT DISTINCT e.EquipmentType,
         group_concat(e.Code || ';', '')
           OVER (PARTITION BY e.EquipmentType ORDER BY e.Code
                 ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)
  FROM Entry e JOIN Attr a USING (Code)
  WHERE a.ParamType = '03' AND e.EquipmentType <> '00'
  ORDER BY e.EquipmentType;

-- Every model must have a summary: a model without one is never listed as on line.
INSERT INTO BuildCheck
  SELECT 'models without an alarm summary', count(*) FROM
    (SELECT DISTINCT EquipmentType FROM Model
     WHERE EquipmentType NOT IN (SELECT EquipmentType FROM TypeParameterString));
