// Classes: virtual constructors through a class reference, abstract, override, reintroduce,
// inherited, class functions, properties over fields, methods, indexed and array properties,
// the default array property, is, casts, Free running the destructor, nil and Assigned.
type
  TShape = class
  private
    FName: String;
    FItems: array of Integer;
    function GetItem(i: Integer): Integer;
    procedure SetItem(i: Integer; v: Integer);
    function GetNamed(const n: String): String;
    function GetSide(Index: Integer): Integer;
  public
    constructor Create(const AName: String); virtual;
    destructor Destroy; override;
    function Area: Float; virtual; abstract;
    function Describe: String; virtual;
    class function Kind: String;
    property Name: String read FName write FName;
    property Items[i: Integer]: Integer read GetItem write SetItem;
    property Named[const n: String]: String read GetNamed; default;
    property Left: Integer index 1 read GetSide;
    property Right: Integer index 2 read GetSide;
  end;
  TSquare = class(TShape)
    Side: Float;
    constructor Create(const AName: String); override;
    function Area: Float; override;
    function Describe: String; override;
  end;
  TCircle = class(TShape)
    function Area: Float; override;
    function Describe: String; reintroduce;
  end;
  TShapeClass = class of TShape;
constructor TShape.Create(const AName: String);
begin
  FName := AName;
  SetLength(FItems, 3);
end;
destructor TShape.Destroy;
begin
  PrintLn('destroy ' + FName);
  inherited;
end;
function TShape.GetItem(i: Integer): Integer; begin Result := FItems[i]; end;
procedure TShape.SetItem(i: Integer; v: Integer); begin FItems[i] := v; end;
function TShape.GetNamed(const n: String): String; begin Result := n + '@' + FName; end;
function TShape.GetSide(Index: Integer): Integer; begin Result := Index * 100; end;
function TShape.Describe: String; begin Result := 'shape ' + FName; end;
class function TShape.Kind: String; begin Result := 'kind'; end;
constructor TSquare.Create(const AName: String);
begin
  inherited Create(AName);
  Side := 2;
end;
function TSquare.Area: Float; begin Result := Side * Side; end;
function TSquare.Describe: String; begin Result := 'square/' + inherited Describe; end;
function TCircle.Area: Float; begin Result := 3; end;
function TCircle.Describe: String; begin Result := 'circle'; end;
var s: TShape;
var cls: TShapeClass;
var o: TObject;
begin
  s := TSquare.Create('sq');
  PrintLn(s.Describe + ' ' + FloatToStr(s.Area) + ' ' + s.ClassName + ' ' + TShape.Kind + ' ' + s.Kind);
  s.Items[1] := 7; PrintLn(IntToStr(s.Items[1]) + ' ' + s['k'] + ' ' + IntToStr(s.Left + s.Right));
  s.Name := 'renamed'; PrintLn(s.Name);
  if s is TSquare then PrintLn('is square');
  PrintLn(FloatToStr(TSquare(s).Side));
  s.Free;
  cls := TCircle;
  s := cls.Create('ci');
  PrintLn(s.ClassName + ' ' + s.Describe + ' ' + TCircle(s).Describe);
  o := s;
  PrintLn(BoolToStr(o is TShape, True) + ' ' + BoolToStr(o is TSquare, True));
  s.Free;
  cls := TSquare;
  s := cls.Create('sq2');
  PrintLn(s.Describe);
  PrintLn(cls.ClassName);
  s.Free;
  s := nil;
  if s = nil then PrintLn('nil');
  if not Assigned(s) then PrintLn('unassigned');
end
// expect: square/shape sq 4 TSquare kind kind
// expect: 7 k@sq 300
// expect: renamed
// expect: is square
// expect: 2
// expect: destroy renamed
// expect: TCircle shape ci circle
// expect: True False
// expect: destroy ci
// expect: square/shape sq2
// expect: TSquare
// expect: destroy sq2
// expect: nil
// expect: unassigned
