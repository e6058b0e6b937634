// SetLength with several lengths sizes every level of an array of arrays; the lengths are
// read once, and a later SetLength keeps the items that fit.
var
  a: array of array of Integer;
  b: array of array of array of String;
  i, j, n: Integer;
begin
  n := 2;
  SetLength(a, n, n + 1);
  for i := 0 to 1 do
    for j := 0 to 2 do a[i][j] := i * 10 + j;
  PrintLn(IntToStr(Length(a)) + ' ' + IntToStr(Length(a[1])) + ' ' + IntToStr(a[1][2]) + ' ' + IntToStr(a[1, 1]));  // expect: 2 3 12 11
  SetLength(a, 3, 2);
  PrintLn(IntToStr(Length(a)) + ' ' + IntToStr(Length(a[0])) + ' ' + IntToStr(Length(a[2])) + ' ' + IntToStr(a[1][1]));  // expect: 3 2 2 11
  SetLength(b, 2, 2, 2);
  b[1][1][1] := 'deep';
  PrintLn(IntToStr(Length(b[1][0])) + ' ' + b[1][1][1] + '[' + b[0][0][0] + ']');  // expect: 2 deep[]
end
