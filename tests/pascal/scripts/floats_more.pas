// FloatToStrF in its formats, RoundTo and SimpleRoundTo, IsNan, IsZero, Sign.
begin
  FormatSettings.DecimalSeparator := '.';
  FormatSettings.ThousandSeparator := ',';
  PrintLn(FloatToStrF(3.14159, ffFixed, 8, 2) + ' ' + FloatToStrF(-1234.5, ffNumber, 8, 1) + ' ' + FloatToStrF(1234567.891, ffNumber, 10, 2));  // expect: 3.14 -1,234.5 1,234,567.89
  PrintLn(FloatToStrF(1234.5, ffExponent, 4, 2) + ' ' + FloatToStrF(0.000123, ffExponent, 3, 0));  // expect: 1.235E+03 1.23E-4
  PrintLn(FloatToStrF(2.5, ffGeneral, 15, 0) + ' ' + FloatToStrF(1 / 3, ffGeneral, 4, 0));  // expect: 2.5 0.3333
  PrintLn(FloatToStr(RoundTo(1.2345, -2)) + ' ' + FloatToStr(RoundTo(1250, 2)) + ' ' + FloatToStr(RoundTo(1350, 2)));  // expect: 1.23 1200 1400
  PrintLn(FloatToStr(SimpleRoundTo(2.345, -2)) + ' ' + FloatToStr(SimpleRoundTo(-2.5, 0)) + ' ' + FloatToStr(SimpleRoundTo(0.125)));  // expect: 2.35 -3 0.13
  PrintLn(BoolToStr(IsZero(0.0), True) + ' ' + BoolToStr(IsZero(0.1), True) + ' ' + IntToStr(Sign(-2.5)) + IntToStr(Sign(0.0)) + IntToStr(Sign(7.0)));  // expect: True False -101
end
