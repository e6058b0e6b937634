// fpc: skip
// Variant conversions and clearing; FloatToStr and StrToFloat use the settings' decimal separator.
var v: Variant;
var f: Float;
begin
  v := '42';
  v := VarAsType(v, varInteger);
  PrintLn(IntToStr(v + 1));                    // expect: 43
  PrintLn(IntToStr(VarType(v)) + ' ' + IntToStr(VarType('s')) + ' ' + IntToStr(VarType(Null)));  // expect: 20 258 1
  VarClear(v);
  if VarIsEmpty(v) then PrintLn('cleared');    // expect: cleared
  f := StrToFloat('2,5');
  PrintLn(FloatToStr(f * 2) + ' ' + FloatToStr(f));  // expect: 5 2,5
  v := Now;
  if VarType(v) = varDate then PrintLn('date');  // expect: date
  RandomInt(10);
  Randomize;
  f := Random;
  if (f >= 0) and (f < 1) and (Random(5) < 5) then PrintLn('random');  // expect: random
end
