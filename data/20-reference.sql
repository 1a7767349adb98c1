-- Reference tables of the catalogue: command and response names, device error codes,
-- units, scale divisors, the booster models and the labels of enumerated values.
-- A name column may hold a label pair "internal&Shown": the client shows only the text
-- after the first "&". ProportionalName is the exception: its Name is used verbatim.

-- Device commands (first byte of the application layer). 10 and 11 exist in the
-- protocol family but this client never sends them.
INSERT INTO MapCommFlag (KeyNum, Name) VALUES
  ('01', 'Report'),
  ('02', 'Query'),
  ('03', 'Set'),
  ('10', 'Switch to Upgrade Mode'),
  ('11', 'Switch Software Version');

-- Response flags of a device reply. FF marks a request (nothing answered yet).
INSERT INTO ResponseFlag (KeyNum, Name) VALUES
  ('00', 'Success'),
  ('01', 'Conditionally Executed'),
  ('02', 'Command Number Error'),
  ('03', 'Length Error'),
  ('04', 'CRC Error'),
  ('FE', 'Other Error'),
  ('FF', 'Command');

-- Per-object error code a device puts into the high nibble of a reply's parameter code.
INSERT INTO CommError (KeyNum, Name) VALUES
  ('1', 'Object identifier unknown'),
  ('2', 'Set value out of range'),
  ('3', 'Value does not match'),
  ('4', 'Length does not match'),
  ('5', 'Below the measurable range'),
  ('6', 'Above the measurable range'),
  ('7', 'Cannot be measured'),
  ('9', 'Other error');

-- ParamUnit codes. 01-5F name a plain unit. Codes above 60 are scale codes: the wire
-- carries the shown value times the divisor in ProportionalName, and the row here names
-- the unit of the shown value (the packet resolver explains a parameter with it).
INSERT INTO UnitName (Code, Name) VALUES
  ('01', 'dB'),
  ('02', 'dBm'),
  ('03', 'MHz'),
  ('04', 'V'),
  ('05', '°C'),
  ('06', '%'),
  ('07', 'W'),
  ('08', 'mV'),
  ('09', 'mA'),
  ('0A', 'kHz'),
  ('0B', 's'),
  ('61', 'dB'),
  ('62', 'dBm'),
  ('63', 'MHz'),
  ('64', 'W'),
  ('65', 'V'),
  ('66', 'MHz');

-- Divisors of the scale codes, as decimal text.
--   61 tenths of a dB, 62 tenths of a dBm, 63 kHz on the wire shown as MHz,
--   64 tenths of a watt, 65 hundredths of a volt, 66 tens of MHz on the wire.
INSERT INTO ProportionalName (Code, Name) VALUES
  ('61', '10'),
  ('62', '10'),
  ('63', '1000'),
  ('64', '10'),
  ('65', '100'),
  ('66', '0.1');

-- Booster models. KeyNum is the type number (decimal) that parameter 0003 reports;
-- the text before "&" is the same type as two hex digits, as the Name column of
-- ParamProperty and TypeParameterString key it. Labels must stay unique: a label
-- picked in a list is turned back into its type number by the first match.
INSERT INTO EquipmentType (KeyNum, Name) VALUES
  ('1',  '01&Alder'),
  ('2',  '02&Linden'),
  ('3',  '03&Larch'),
  ('4',  '04&Hickory'),
  ('5',  '05&Hazel'),
  ('6',  '06&Hawthorn'),
  ('7',  '07&Maple'),
  ('8',  '08&Spruce'),
  ('9',  '09&Birch'),
  ('10', '0A&Redwood'),
  ('11', '0B&Birch II'),
  ('12', '0C&Redwood II'),
  ('13', '0D&Poplar'),
  ('14', '0E&Olive'),
  ('15', '0F&Myrtle'),
  ('16', '10&Aspen'),
  ('17', '11&Cedar'),
  ('18', '12&Tamarack'),
  ('19', '13&Cypress'),
  ('20', '14&Cypress A/B');

-- Labels of enumerated parameters (data type 31): KeyNum is the value on the wire in
-- decimal. Rows are listed in the order pick lists offer them.
INSERT INTO CodeName (Code, KeyNum, Name) VALUES
  -- SIM card profile of the unit's modem.
  ('0309', '0', 'SW default'),
  ('0309', '1', 'SIM ICCID'),
  ('0309', '2', 'ATT'),
  ('0309', '3', 'Verizon'),
  ('0309', '4', 'Telstra'),
  ('0309', '5', 'TMO'),
  ('0309', '6', 'CT'),
  -- RF type of the dual-mode public-safety booster: 0 channelised (frequency-selective
  -- panel), 1 broadband (public-safety grid panel).
  ('031F', '0', 'ClassA'),
  ('031F', '1', 'ClassB'),
  -- Band mode of the 28 GHz booster, in the order of its pick list.
  ('0404', '1', 'Uplink On'),
  ('0404', '2', 'Downlink On'),
  ('0404', '0', 'Off'),
  ('0404', '3', 'Auto'),
  -- Channel bandwidth of the frequency-selective booster, 700 MHz and 800 MHz bands.
  -- The channel-spacing check before a set knows exactly these three labels.
  ('02F0', '0', '12.5K'),
  ('02F0', '1', '25K'),
  ('02F0', '2', '75K'),
  ('06F0', '0', '12.5K'),
  ('06F0', '1', '25K'),
  ('06F0', '2', '75K'),
  -- Network settings of the unit: address assignment and server address mode.
  ('0138', '0', 'Auto'),
  ('0138', '1', 'Static'),
  ('0139', '0', 'IP'),
  ('0139', '1', 'Domain Name');
