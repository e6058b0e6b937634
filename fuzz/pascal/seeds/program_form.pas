// fpc: skip
program Classic;

uses Classes, MFBasic;

const Limit = 3;

var
  i: Integer;
  total: Float;

begin
  total := 0;
  for i := 1 to Limit do total := total + i / 2;
  PrintLn(IntToStr(Round(total * 10)));  // expect: 30
  PrintLn(IntToStr(ParamCount));  // expect: 0
end.
