// FormatFloat masks: 0 and # digit places, '.', ',' grouping, E+00 / E-00, quoted text, and the
// sections positive;negative;zero. The settings here have a decimal comma and a no-break space
// between thousands (shown as '_'); Free Pascal prints the same under those separators.
// fpc: skip (separators)
function F(const mask: String; v: Float): String;
begin
  Result := '[' + StringReplace(FormatFloat(mask, v), #160, '_', [rfReplaceAll]) + ']';
end;
begin
  PrintLn(F('000', 7) + F('0.##', 2.5) + F('0.##', 2) + F('#.##', 0.5) + F('#', 0));  // expect: [007][2,5][2][,5][]
  PrintLn(F('#,##0.00', 1234567.891) + F('#,##0.00', -1234567.891) + F('#,##0', 999.7) + F(',0', 1234) + F('#,##0.###', 1234.5));  // expect: [1_234_567,89][-1_234_567,89][1_000][1_234][1_234,5]
  PrintLn(F('0.00E+00', 12345.678) + F('0.00E-00', 12345.678) + F('0.00E+00', 0.00012345) + F('00.0E+0', 12345) + F('0.###E+000', -0.5) + F('0.0E+00', 0));  // expect: [1,23E+04][1,23E04][1,23E-04][12,3E+3][-5E-001][0,0E+00]
  PrintLn(F('"x"0.0"y"', 3.14) + F('''abc''0', 5) + F('0 "m"', 5) + F('$#,##0.00', 1234.5) + F('0%', 0.25) + F('000-000', 12) + F('000-000', 123456));  // expect: [x3,1y][abc5][5 m][$1_234,50][0%][000-012][123-456]
  PrintLn(F('0.0;(0.0);zero', -3.14) + F('0.0;(0.0);zero', 0) + F('0.0;(0.0);zero', 3.14) + F('0.0;(0.0)', 0) + F('0.0;(0.0);zero', -0.01) + F('0.0', -0.01));  // expect: [(3,1)][zero][3,1][0,0][(0,0)][-0,0]
  // halves round away from zero, as the decimal text of the value shows it
  PrintLn(F('0', 2.5) + F('0', 3.5) + F('0', -2.5) + F('0.00', 0.005) + F('0.00', 1.005) + F('0000.00', -3.14159) + F('0.0000000000', 1 / 3));  // expect: [3][4][-3][0,01][1,00][-0003,14][0,3333333333]
  // no mask, or a value too large for fixed digits: the general form
  PrintLn(F('', 12.5) + F('0.00', 1e20) + F('#', 12345678901234.0));  // expect: [12,5][1E20][12345678901234]
end
