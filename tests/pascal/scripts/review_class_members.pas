// Properties written through virtual setters with inherited, class functions calling a
// constructor, Self, ClassType and InheritsFrom.
type
  TBase = class
  protected
    FV: Integer;
    procedure SetV(const Value: Integer); virtual;
  public
    constructor Create; 
    class function Make: TBase;
    function Me: TBase;
    property V: Integer read FV write SetV;
  end;
  TChild = class(TBase)
  protected
    procedure SetV(const Value: Integer); override;
  end;
constructor TBase.Create;
begin
  inherited;
  FV := 1;
end;
class function TBase.Make: TBase;
begin
  Result := Create;
end;
function TBase.Me: TBase; begin Result := Self; end;
procedure TBase.SetV(const Value: Integer); begin FV := Value; end;
procedure TChild.SetV(const Value: Integer); begin inherited SetV(Value * 10); end;
var b: TBase;
begin
  b := TChild.Create;
  b.V := 3; PrintLn(IntToStr(b.V));
  PrintLn(b.Me.ClassName + ' ' + BoolToStr(b.Me = b, True));
  b.Free;
  b := TChild.Make; PrintLn(b.ClassName + ' ' + IntToStr(b.V));
  PrintLn(BoolToStr(b.InheritsFrom(TBase), True) + ' ' + b.ClassType.ClassName);
  PrintLn(BoolToStr(b.InheritsFrom(TChild), True) + ' ' + BoolToStr(TBase.InheritsFrom(TChild), True) + ' ' + BoolToStr(TChild.InheritsFrom(TObject), True));
  b.Free;
end
// expect: 30
// expect: TChild True
// expect: TChild 1
// expect: True TChild
// expect: True False True
