// class var shared by a class and its descendants, class functions using it, ClassParent and
// ClassType, enumeration values named with their type, {$DEFINE}/{$IFDEF}/{$IFNDEF}/{$ELSE}.
{$DEFINE FEATURE}
type
  TColor = (Red, Green, Blue);
  TCounter = class
    Name: String;
  public
    class var Made: Integer;
    class var Last: String;
  public
    Tag: Integer;
    class function Next: Integer;
    constructor Create(const aName: String);
  end;
  TSpecial = class(TCounter)
  end;

class function TCounter.Next: Integer;
begin
  Inc(Made);
  Result := Made;
end;

constructor TCounter.Create(const aName: String);
begin
  Name := aName;
  Tag := Next;
  Last := aName;
end;

var
  a, b: TCounter;
  c: TColor;
begin
{$IFDEF FEATURE}
  PrintLn('feature on');                    // expect: feature on
{$ELSE}
  PrintLn('feature off');
{$ENDIF}
{$IFNDEF OTHER}
  PrintLn('other off');                     // expect: other off
  {$IFDEF OTHER} PrintLn('nested'); {$ENDIF}
{$ENDIF}
{$UNDEF FEATURE}
{$IFDEF FEATURE}
  PrintLn('still on');
{$ENDIF}
  a := TCounter.Create('a');
  b := TSpecial.Create('b');
  PrintLn(IntToStr(a.Tag) + IntToStr(b.Tag) + ' ' + IntToStr(TCounter.Made) + ' ' + IntToStr(TSpecial.Made) + ' ' + TCounter.Last + ' ' + a.Name);  // expect: 12 2 2 b a
  PrintLn(IntToStr(TSpecial.Next) + ' ' + IntToStr(a.Next));   // expect: 3 4
  PrintLn(b.ClassName + ' ' + b.ClassParent.ClassName + ' ' + b.ClassType.ClassName + ' ' + TSpecial.ClassParent.ClassName);  // expect: TSpecial TCounter TSpecial TCounter
  c := TColor.Blue;
  PrintLn(IntToStr(Ord(c)) + ' ' + IntToStr(Ord(TColor.Green)));   // expect: 2 1
  a.Free;
  b.Free;
end
