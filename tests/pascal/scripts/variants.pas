// Variants: Null and Unassigned kept apart, conversions, operators.
var v, w: Variant;
var s: String;

begin
  if VarIsEmpty(v) then PrintLn('empty');          // expect: empty
  v := Null;
  if VarIsNull(v) and not VarIsEmpty(v) then PrintLn('null');  // expect: null
  PrintLn('[' + VarToStr(v) + ']');                // expect: []
  v := 40;
  w := 2;
  v := v + w;
  PrintLn(VarToStr(v));                            // expect: 42
  v := 'abc';
  s := v;
  PrintLn(s + IntToStr(Length(s)));                // expect: abc3
  v := '12';
  PrintLn(IntToStr(v + 1));                        // expect: 13
  v := True;
  if v then PrintLn('true');                       // expect: true
  v := Unassigned;
  if VarIsEmpty(v) then PrintLn('cleared');        // expect: cleared
  v := 5;
  if v = 5 then PrintLn('equal');                  // expect: equal
  if v > 3 then PrintLn('greater');                // expect: greater
end
