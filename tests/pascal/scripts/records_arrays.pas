// Records, static and dynamic arrays, array constants, enumerations.
type
  TColor = (clRed, clGreen = 5, clBlue);
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Name: String;
  end;

const Primes: array[1..5] of Integer = (2, 3, 5, 7, 11);
const Greeting = 'hi';

function Len(p: TPoint): Integer;
begin
  p.X := p.X * 2;  // a copy: the caller's record stays
  Result := Abs(p.X) + Abs(p.Y);
end;

var p, q: TPoint;
var l: TLine;
var grid: array[1..3, 1..3] of Integer;
var dyn: array of String;
var i, j, s: Integer;
var c: TColor;

begin
  p.X := 1; p.Y := 2;
  q := p;
  q.X := 10;
  PrintLn(IntToStr(p.X) + ' ' + IntToStr(q.X) + ' ' + IntToStr(Len(p)) + ' ' + IntToStr(p.X));  // expect: 1 10 4 1
  l.A := p; l.B := q; l.Name := 'ab';
  PrintLn(l.Name + IntToStr(l.B.X + l.A.Y));  // expect: ab12
  for i := 1 to 3 do
    for j := 1 to 3 do
      grid[i, j] := i * j;
  s := 0;
  for i := Low(grid) to High(grid) do s := s + grid[i][i];
  PrintLn(IntToStr(s));                     // expect: 14
  s := 0;
  for i := 1 to 5 do s := s + Primes[i];
  PrintLn(IntToStr(s) + ' ' + Greeting);    // expect: 28 hi
  SetLength(dyn, 3);
  dyn[0] := 'x'; dyn[2] := 'z';
  PrintLn(IntToStr(Length(dyn)) + dyn[0] + dyn[1] + dyn[2] + IntToStr(High(dyn)));  // expect: 3xz2
  SetLength(dyn, 1);
  PrintLn(IntToStr(Length(dyn)) + dyn[0]);  // expect: 1x
  c := clBlue;
  PrintLn(IntToStr(Ord(c)) + ' ' + IntToStr(Ord(clGreen)) + ' ' + IntToStr(Ord(Low(TColor))));  // expect: 6 5 0
  if c > clGreen then PrintLn('ordered');   // expect: ordered
end
