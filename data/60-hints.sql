-- ParameterHint: value ranges checked before a panel sends an edited value.
-- ParameterCode lists codes each followed by ";"; "a-b;" stands for every code from a
-- to b. EquipmentType is decimal, 0 for every model. The first row that lists the code
-- for the model decides, so model-specific rows come first. KeyNum 1 is the list the
-- panels consult. ValueRange conditions: operator ":" operand ";" (">=<=:lo hi;" means
-- lo <= value <= hi); HintContent is shown when the value meets none of them.
-- Ranges also keep a value inside what its one-byte encoding can carry.
INSERT INTO ParameterHint (ParameterCode, EquipmentType, ValueRange, HintContent, KeyNum) VALUES
  -- Tamarack (type 18) reuses 054B/054C and 0450/0451 for its bias columns.
  ('054B;054C;', '18', '>=<=:-127 127;', 'Power Bias must be between -127 and 127 dBm.', '1'),
  ('0450;0451;', '18', '>=<=:-127 127;', 'Gain Bias must be between -127 and 127 mV.', '1'),
  ('05A3;05A4;', '18', '>=<=:0 65535;',  'Power AGC must be between 0 and 65535 mV.', '1'),
  ('05A6;05A7;', '18', '>=<=:-127 127;', 'Vol Bias must be between -127 and 127 dBm.', '1'),
  -- Every attenuation: band grid (no model has an HDTV uplink, 047C), channel ATT,
  -- DIF ATT, auxiliary channel ATT.
  ('046E-047B;047D;0240-027F;0640-067F;02E0-02E3;06E0-06E3;02F3;02F4;', '0',
   '>=<=:0 31;', 'Attenuation must be between 0 and 31 dB.', '1'),
  ('044E-045B;045D;', '0', '>=<=:-10 10;', 'Power Offset must be between -10 and 10 dB.', '1'),
  -- The PS800 uplink only repeats PS700's values, so 0462 and 0322 do not exist.
  ('0460;0461;0463-0465;', '0', '>=<=:-10 10;', 'ATT Offset must be between -10 and 10 dB.', '1'),
  ('0320;0321;0323-0325;', '0', '>=<=:-10 10;', 'Power Bias must be between -10 and 10 dB.', '1'),
  ('02E4;02E5;06E4;06E5;', '0', '>=<=:-127 127;',
   'Sleep Threshold must be between -127 and 127 dBm.', '1'),
  -- Channel centre frequencies stay inside the band's downlink range.
  ('0200-021F;', '0', '>=<=:769 775;', 'PS700 Center Frequency must be between 769 and 775 MHz.', '1'),
  ('0600-061F;', '0', '>=<=:851 861;', 'PS800 Center Frequency must be between 851 and 861 MHz.', '1'),
  ('02F1;',      '0', '>=<=:758 775;', 'Center Frequency must be between 758 and 775 MHz.', '1');
