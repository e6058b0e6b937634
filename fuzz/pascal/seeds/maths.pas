// Float routines; Round takes halves to the even neighbour.
var x: Float;
var v: Variant;

function F3(f: Float): String;
begin
  Result := IntToStr(Round(f * 1000));
end;

begin
  PrintLn(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Round(-2.5)) + ' ' + IntToStr(Round(2.51)));  // expect: 2 4 -2 3
  PrintLn(F3(Power(2, 10)) + ' ' + F3(Exp(1)) + ' ' + F3(Ln(10)) + ' ' + F3(Log10(1000)));  // expect: 1024000 2718 2303 3000
  PrintLn(F3(Sin(Pi / 2)) + ' ' + F3(Cos(0)) + ' ' + F3(Tan(Pi / 4)) + ' ' + F3(ArcTan(1) * 4));  // expect: 1000 1000 1000 3142
  PrintLn(F3(Int(-3.7)) + ' ' + F3(Frac(-3.75)) + ' ' + F3(Abs(-1.5)) + ' ' + F3(Sqr(1.5)));  // expect: -3000 -750 1500 2250
  x := 7 / 2;
  PrintLn(F3(x) + ' ' + F3(Max(1.5, 2)) + ' ' + F3(Min(1.5, 2)));  // expect: 3500 2000 1500
  PrintLn(IntToStr(Trunc(-7.9)));   // expect: -7
  PrintLn(F3(StrToFloatDef('x', 1.25)));  // expect: 1250
end
