// fpc: skip
type TThing = class
  Value: Integer;
end;
var t: TThing;
begin
  t.Value := 1;  // expect runtime error: Object not instantiated
end
