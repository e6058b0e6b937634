// More of the Math unit: powers and logarithms, trigonometry, aggregates of arrays of numbers,
// ranges, DivMod, FormatCurr.
var a: array of Double;
var q, r: Integer;
begin
  FormatSettings.DecimalSeparator := '.';
  FormatSettings.ThousandSeparator := ',';
  PrintLn(FormatFloat('0.000', IntPower(2, 10)) + ' ' + FormatFloat('0.000', Log2(8)) + ' ' + FormatFloat('0.000', LogN(3, 81)));  // expect: 1024.000 3.000 4.000
  PrintLn(FormatFloat('0.000', Hypot(3, 4)) + ' ' + FormatFloat('0.000', ArcSin(1)) + ' ' + FormatFloat('0.000', ArcCos(1)) + ' ' + FormatFloat('0.000', DegToRad(180)) + ' ' + FormatFloat('0.0', RadToDeg(Pi)));  // expect: 5.000 1.571 0.000 3.142 180.0
  PrintLn(FormatFloat('0.000', Tan(0.5)) + ' ' + FormatFloat('0.000', ArcTan2(1, 1)) + ' ' + FormatFloat('0.000', Tanh(1)) + ' ' + FormatFloat('0.000', Cotan(1)));  // expect: 0.546 0.785 0.762 0.642
  SetLength(a, 3);
  a[0] := 1; a[1] := 2; a[2] := 6;
  PrintLn(FormatFloat('0.00', Sum(a)) + ' ' + FormatFloat('0.00', Mean(a)) + ' ' + FormatFloat('0.00', MaxValue(a)) + ' ' + FormatFloat('0.00', MinValue(a)));  // expect: 9.00 3.00 6.00 1.00
  PrintLn(IntToStr(EnsureRange(15, 0, 10)) + ' ' + IntToStr(EnsureRange(-3, 0, 10)) + ' ' + FormatFloat('0.0', EnsureRange(0.5, 1.0, 2.0)));  // expect: 10 0 1.0
  PrintLn(BoolToStr(InRange(5, 0, 10), True) + ' ' + BoolToStr(InRange(11, 0, 10), True) + ' ' + BoolToStr(InRange(2.5, 1.0, 2.0), True));  // expect: True False False
  DivMod(17, 5, q, r);
  PrintLn(IntToStr(q) + ' ' + IntToStr(r));  // expect: 3 2
  PrintLn(FormatCurr('0.00', 12.345) + ' ' + FormatCurr('#,##0.00', 1234.5));  // expect: 12.35 1,234.50
end
