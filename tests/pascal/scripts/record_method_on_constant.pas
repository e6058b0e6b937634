// fpc: skip (the oracle's typed constants are writable; here a constant is part of the compiled
// program, so a method called on it works on a copy and the next run sees the same constant)
type
  TR = record
    A: Integer;
    procedure Bump;
  end;

procedure TR.Bump;
begin
  Inc(A);
  PrintLn(IntToStr(A));
end;

const C: TR = (A: 1);

begin
  C.Bump;                   // expect: 2
  C.Bump;                   // expect: 2
  PrintLn(IntToStr(C.A));   // expect: 1
end
