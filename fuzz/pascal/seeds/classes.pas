// Classes: fields, virtual methods, constructors, inherited, properties, is/as, class references.
type
  TAnimal = class
  private
    FName: String;
    FLegs: Integer;
    function GetDescription: String;
    procedure SetLegs(Value: Integer);
  public
    constructor Create(const AName: String); virtual;
    function Sound: String; virtual; abstract;
    function Speak: String;
    class function Kind: String;
    property Name: String read FName write FName;
    property Legs: Integer read FLegs write SetLegs;
    property Description: String read GetDescription;
  end;

  TDog = class(TAnimal)
  public
    constructor Create(const AName: String); override;
    function Sound: String; override;
  end;

  TPuppy = class(TDog)
    function Sound: String; override;
  end;

  TAnimalClass = class of TAnimal;

constructor TAnimal.Create(const AName: String);
begin
  FName := AName;
  FLegs := 2;
end;

function TAnimal.GetDescription: String;
begin
  Result := FName + ' has ' + IntToStr(FLegs) + ' legs';
end;

procedure TAnimal.SetLegs(Value: Integer);
begin
  if Value < 0 then Value := 0;
  FLegs := Value;
end;

function TAnimal.Speak: String;
begin
  Result := Name + ' says ' + Sound;
end;

class function TAnimal.Kind: String;
begin
  Result := 'animal';
end;

constructor TDog.Create(const AName: String);
begin
  inherited Create(AName);
  Legs := 4;
end;

function TDog.Sound: String;
begin
  Result := 'woof';
end;

function TPuppy.Sound: String;
begin
  Result := inherited Sound + '!';
end;

type
  TMatrix = class
    FData: array[0..2, 0..2] of Integer;
    function GetCell(r, c: Integer): Integer;
    procedure SetCell(r, c: Integer; v: Integer);
    property Cells[r, c: Integer]: Integer read GetCell write SetCell; default;
  end;

function TMatrix.GetCell(r, c: Integer): Integer;
begin
  Result := FData[r, c];
end;

procedure TMatrix.SetCell(r, c: Integer; v: Integer);
begin
  FData[r][c] := v;
end;

var a: TAnimal;
var d: TDog;
var cls: TAnimalClass;
var m: TMatrix;

begin
  a := TDog.Create('Rex');
  PrintLn(a.Speak);                 // expect: Rex says woof
  PrintLn(a.Description);           // expect: Rex has 4 legs
  a.Legs := -3;
  PrintLn(IntToStr(a.Legs));        // expect: 0
  PrintLn(a.ClassName + ' ' + TAnimal.Kind);  // expect: TDog animal
  if a is TDog then PrintLn('is dog');        // expect: is dog
  if not (a is TPuppy) then PrintLn('not puppy'); // expect: not puppy
  d := a as TDog;
  d.Name := 'Max';
  PrintLn(d.Speak);                 // expect: Max says woof
  cls := TPuppy;
  a := cls.Create('Bit');
  PrintLn(a.Speak + ' ' + a.ClassName);  // expect: Bit says woof! TPuppy
  a.Free;
  m := TMatrix.Create;
  m[1, 2] := 7;
  m.Cells[0, 0] := 1;
  PrintLn(IntToStr(m[1, 2] + m[0, 0]));  // expect: 8
  m.Free;
end
