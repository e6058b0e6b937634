// fpc: skip
var a: array of Integer;
var s: String;
begin
  SetLength(a, 10);
  PrintLn(IntToStr(Length(a)));  // expect: 10
  SetLength(s, 5000000000);  // expect runtime error: is too large
end
