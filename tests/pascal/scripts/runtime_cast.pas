// fpc: skip
type TA = class end;
type TB = class(TA) end;
var a: TA;
var b: TB;
begin
  a := TA.Create;
  b := a as TB;  // expect runtime error: Cannot cast instance of type "TA" to class "TB"
end
