-- Tables of LocalData.mdb. Every column is read as text by the client.
CREATE TABLE NormalParam (SetItem TEXT, SetValue TEXT);

-- ParamProperty.SetTypes is our own addition; a client that does not know it reads
-- CanSet alone (see 40-paramproperty.sql).
CREATE TABLE ParamProperty (ParamCode TEXT, Flag TEXT, ParamType TEXT, ParamUnit TEXT,
                            CanSet TEXT, Len TEXT, Name TEXT, SetTypes TEXT);
CREATE TABLE MapCommFlag (KeyNum TEXT, Name TEXT);
CREATE TABLE ResponseFlag (KeyNum TEXT, Name TEXT);
CREATE TABLE UnitName (Code TEXT, Name TEXT);
CREATE TABLE ProportionalName (Code TEXT, Name TEXT);
CREATE TABLE CommError (KeyNum TEXT, Name TEXT);
CREATE TABLE CodeName (Code TEXT, KeyNum TEXT, Name TEXT);
CREATE TABLE EquipmentType (KeyNum TEXT, Name TEXT);
CREATE TABLE TypeParameterString (EquipmentType TEXT, ListStr TEXT);
CREATE TABLE ParameterHint (ParameterCode TEXT, EquipmentType TEXT, ValueRange TEXT,
                            HintContent TEXT, KeyNum TEXT);
