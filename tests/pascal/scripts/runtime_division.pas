// fpc: skip
var a, b: Integer;
begin
  a := 10;
  b := 0;
  PrintLn('before');   // expect: before
  a := a div b;        // expect runtime error: Division by zero
  PrintLn('after');
end
