// Write and WriteLn put strings, characters, integers and Booleans on the output as PrintLn does;
// sLineBreak ends a line.
var i: Integer;
var v: Variant;
begin
  i := 42;
  v := 'var';
  WriteLn('a', 'b', i, ' ', True, ' ', 'c');   // expect: ab42 TRUE c
  Write('no newline ');
  Write(-7);
  WriteLn;                                      // expect: no newline -7
  WriteLn(v, i > 40);                           // expect: varTRUE
  Write('x' + sLineBreak);                      // expect: x
  WriteLn('last');                              // expect: last
end
