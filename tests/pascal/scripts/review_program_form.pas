// The classic program form: header, uses with the accepted unit names, const/type/var sections,
// a function, the main block closed with a dot; Odd and UpCase.
// fpc: skip (the wrapper brings its own program header)
program Demo;

uses Classes, SysUtils, MFBasic, MFWindow;

const
  Max = 3;
  Title: String = 'demo';

type
  TKind = (kA, kB);
  TPair = record K: TKind; N: Integer; end;

var
  Pairs: array[1..Max] of TPair;
  I: Integer;

function Describe(const P: TPair): String;
begin
  case P.K of
    kA: Result := 'A';
    kB: Result := 'B';
  end;
  Result := Result + IntToStr(P.N);
end;

begin
  for I := 1 to Max do begin
    Pairs[I].N := I;
    if Odd(I) then Pairs[I].K := kA else Pairs[I].K := kB;
  end;
  for I := Low(Pairs) to High(Pairs) do Print(Describe(Pairs[I]) + ' ');
  PrintLn(Title + UpCase(Title[1]) + UpCase(#228) + UpCase('!'));
end.
// expect: A1 B2 A3 demoDä!
