// fpc: skip
// The root form: declarations and statements mixed, var anywhere, no final dot.
PrintLn('start');  // expect: start
var x := 5;
var y: Integer = 7;
PrintLn(IntToStr(x + y));  // expect: 12
procedure Show(s: String);
begin
  PrintLn('<' + s + '>');
end;
Show('a');  // expect: <a>
for var i := 1 to 2 do Show(IntToStr(i));
// expect: <1>
// expect: <2>
x += 3;
PrintLn(IntToStr(x));  // expect: 8
begin end;
