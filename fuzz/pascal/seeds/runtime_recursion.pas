// fpc: skip
function Down(n: Integer): Integer;
begin
  Result := Down(n + 1) + 1;  // expect runtime error: Maximal recursion exceeded
end;
begin
  Down(0);
end
