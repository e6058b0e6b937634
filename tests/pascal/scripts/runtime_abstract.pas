// fpc: skip
type TShape = class
  function Area: Integer; virtual; abstract;
end;
type TSquare = class(TShape)
  function Area: Integer; override;
end;
function TSquare.Area: Integer;
begin
  Result := 4;
end;
var s: TShape;
begin
  s := TSquare.Create;
  PrintLn(IntToStr(s.Area));  // expect: 4
  s := TShape.Create;
  PrintLn(IntToStr(s.Area));  // expect runtime error: Abstract error
end
