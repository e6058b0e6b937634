// Typed constants of records (field by field, nested) and of arrays of records and of arrays;
// a variable assigned from one gets its own copy.
type
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Name: String;
  end;
const
  Origin: TPoint = (X: 0; Y: 0);
  P1: TPoint = (X: 3; Y: 4);
  L: TLine = (A: (X: 1; Y: 2); B: (X: 5; Y: 6); Name: 'diag');
  Pts: array[0..1] of TPoint = ((X: 7; Y: 8), (X: 9; Y: 10));
  Grid: array[1..2, 1..2] of Integer = ((1, 2), (3, 4));
var p: TPoint;
begin
  p := P1;
  p.X := 100;
  PrintLn(IntToStr(Origin.X + Origin.Y) + ' ' + IntToStr(P1.X) + ',' + IntToStr(P1.Y) + ' ' + IntToStr(p.X));  // expect: 0 3,4 100
  PrintLn(IntToStr(L.A.Y) + ' ' + IntToStr(L.B.X) + ' ' + L.Name);                    // expect: 2 5 diag
  PrintLn(IntToStr(Pts[1].X) + ' ' + IntToStr(Grid[2, 1]) + ' ' + IntToStr(Grid[1, 2]));  // expect: 9 3 2
end
