// for ... in over static and dynamic arrays, strings, sets, string lists and constructors;
// Break and Continue work as in counting loops, and the collection is read once.
type TColor = (Red, Green, Blue, Black);
var
  a: array[1..3] of Integer;
  d: array of String;
  i, sum: Integer;
  s, line: String;
  c: Char;
  col: TColor;
  cs: set of TColor;
  sl: TStringList;
begin
  a[1] := 10; a[2] := 20; a[3] := 30;
  sum := 0;
  for i in a do sum := sum + i;
  PrintLn(IntToStr(sum));                      // expect: 60
  SetLength(d, 3);
  d[0] := 'x'; d[1] := 'y'; d[2] := 'z';
  line := '';
  for s in d do line := line + s + ',';
  PrintLn(line);                               // expect: x,y,z,
  line := '';
  for c in 'abc' do line := c + line;
  PrintLn(line);                               // expect: cba
  cs := [Green, Black];
  for col in cs do PrintLn(IntToStr(Ord(col))); // expect: 1
                                               // expect: 3
  sl := TStringList.Create;
  sl.Add('one');
  sl.Add('two');
  sl.Add('three');
  for s in sl do begin
    if s = 'two' then Continue;
    PrintLn(s);                                // expect: one
  end;                                         // expect: three
  for s in sl do begin
    PrintLn(s);                                // expect: one
    Break;
  end;
  sl.Free;
  sum := 0;
  for i in [1, 2, 3, 4] do sum := sum * 10 + i;
  PrintLn(IntToStr(sum));                      // expect: 1234
  // the loop runs over the array as it was when it started
  SetLength(d, 2);
  for s in d do SetLength(d, 5);
  PrintLn(IntToStr(Length(d)));                // expect: 5
end
