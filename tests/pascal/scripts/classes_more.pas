// Destructors, index properties, bare inherited, class methods on instances, Self.
type
  TBase = class
    FLog: String;
    FValues: array[0..2] of Integer;
    constructor Create;
    destructor Destroy; override;
    procedure Note(const s: String); virtual;
    function GetValue(i: Integer): Integer;
    procedure SetValue(i: Integer; v: Integer);
    function Me: TBase;
    class function Title: String; virtual;
    property First: Integer index 0 read GetValue write SetValue;
    property Second: Integer index 1 read GetValue write SetValue;
    property Log: String read FLog write FLog stored True;
  end;
  TChild = class(TBase)
    procedure Note(const s: String); override;
    class function Title: String; override;
  end;

var Destroyed: Integer;

constructor TBase.Create;
begin
  FLog := 'created';
end;

destructor TBase.Destroy;
begin
  Destroyed := Destroyed + 1;
  inherited;
end;

procedure TBase.Note(const s: String);
begin
  FLog := FLog + ' base:' + s;
end;

function TBase.GetValue(i: Integer): Integer;
begin
  Result := FValues[i];
end;

procedure TBase.SetValue(i: Integer; v: Integer);
begin
  FValues[i] := v * 10;
end;

function TBase.Me: TBase;
begin
  Result := Self;
end;

class function TBase.Title: String;
begin
  Result := 'base';
end;

procedure TChild.Note(const s: String);
begin
  inherited;
  FLog := FLog + ' child:' + s;
end;

class function TChild.Title: String;
begin
  Result := 'child of ' + inherited Title;
end;

var b: TBase;

begin
  Destroyed := 0;
  b := TChild.Create;
  b.Note('x');
  PrintLn(b.Log);                             // expect: created base:x child:x
  b.First := 1;
  b.Second := 2;
  PrintLn(IntToStr(b.First + b.Second));      // expect: 30
  if b.Me = b then PrintLn('self');           // expect: self
  PrintLn(b.Title + ' / ' + TBase.Title);     // expect: child of base / base
  b.Free;
  PrintLn(IntToStr(Destroyed));               // expect: 1
  b := TBase.Create;
  FreeAndNil(b);
  PrintLn(IntToStr(Destroyed) + ' ' + BoolToStr(Assigned(b), True));  // expect: 2 False
  if not (b is TBase) then PrintLn('nil is nothing');  // expect: nil is nothing
  if not Assigned(b) then PrintLn('unassigned');       // expect: unassigned
end
