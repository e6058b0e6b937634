// Insert and Delete on dynamic arrays, and joining them with +; another variable sharing the old
// array keeps it.
type TInts = array of Integer;

function Join(const A: TInts): String;
var i: Integer;
begin
  Result := '';
  for i := 0 to High(A) do
  begin
    if i > 0 then Result := Result + ',';
    Result := Result + IntToStr(A[i]);
  end;
  Result := '[' + Result + ']';
end;

var a, b: TInts;
var s: array of String;
begin
  a := [1, 2, 3];
  b := a;
  Insert(9, a, 1);
  PrintLn(Join(a) + Join(b));            // expect: [1,9,2,3][1,2,3]
  Insert([7, 8], a, 0);
  Insert(5, a, 100);
  PrintLn(Join(a));                      // expect: [7,8,1,9,2,3,5]
  Delete(a, 1, 2);
  PrintLn(Join(a));                      // expect: [7,9,2,3,5]
  Delete(a, 3, 10);
  Delete(a, 10, 1);
  PrintLn(Join(a));                      // expect: [7,9,2]
  a := a + [4] + b;
  PrintLn(Join(a) + ' ' + IntToStr(Length(a)));  // expect: [7,9,2,4,1,2,3] 7
  s := ['x'];
  Insert('w', s, 0);
  s := s + s;
  PrintLn(s[0] + s[1] + s[2] + s[3]);    // expect: wxwx
end
