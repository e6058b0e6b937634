// fpc: skip
var v: Variant;
begin
  v := VarArrayOf([1, 2]);
  v[1] := 5;
  PrintLn(VarToStr(v[1]));  // expect: 5
  v := 3;
  v[0] := 1;  // expect runtime error: Variant is not an array
end
