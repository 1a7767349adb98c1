-- Settings rows read at start-up.
INSERT INTO NormalParam (SetItem, SetValue) VALUES
  ('SoftWareVerNumber', 'V1.0.0'),
  ('ServerPortStr', '5212'),
  ('CanvasSelect', '1'),
  ('DefaultDomainName', '127.0.0.1');
