// fpc: skip
var a: array[1..3] of Integer;
var i: Integer;
begin
  i := 4;
  a[i] := 1;  // expect runtime error: Upper bound exceeded! Index 4
end
