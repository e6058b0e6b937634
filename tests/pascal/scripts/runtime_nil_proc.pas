// fpc: skip (the run-time error text is the engine's own)
// Calling through a procedural variable that holds nil is a run-time error at the call.
type TProc0 = procedure;
var p: TProc0;
begin
  PrintLn('before');    // expect: before
  p := nil;
  p;                    // expect runtime error: nil procedure value
end
