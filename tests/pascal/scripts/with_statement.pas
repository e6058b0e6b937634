// with: members of an object named directly; the object is evaluated once.
type TPoint3 = class
  X, Y: Integer;
  function Sum: Integer;
end;

function TPoint3.Sum: Integer;
begin
  Result := X + Y;
end;

var p: TPoint3;
var X: Integer;

begin
  X := 100;
  p := TPoint3.Create;
  with p do begin
    X := 1;
    Y := 2;
    PrintLn(IntToStr(Sum));          // expect: 3
  end;
  PrintLn(IntToStr(X) + ' ' + IntToStr(p.X));  // expect: 100 1
  with TStringList.Create do
    try
      Add('b');
      Add('a');
      Sort;
      PrintLn(CommaText);            // expect: a,b
    finally
      Free;
    end;
end
