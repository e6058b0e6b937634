// Sets of characters and of small numbers: constructors with ranges, in, Include/Exclude,
// + - *, comparisons, constants, parameters, for..in, subrange types.
type
  TCharSet = set of Char;
  TDigit = 0..9;
  TLower = 'a'..'z';
  TByteSet = set of Byte;
  TLowerSet = set of TLower;

const
  Vowels = ['a', 'e', 'i', 'o', 'u'];
  Separators: TCharSet = [' ', ',', ';', #9];
  Small: TByteSet = [1, 3, 200];

function CountIn(const S: String; const CS: TCharSet): Integer;
var c: Char;
begin
  Result := 0;
  for c in S do
    if c in CS then Inc(Result);
end;

function Show(const CS: TCharSet): String;
var c: Char;
begin
  Result := '';
  for c in CS do Result := Result + c;
  Result := '[' + Result + ']';
end;

procedure AddUpper(var CS: TCharSet);
begin
  CS := CS + ['A'..'Z'];
end;

var
  cs, ds: TCharSet;
  bs: TByteSet;
  ls: TLowerSet;
  c: Char;
  b: Byte;
  d: TDigit;
  total: Integer;
  txt: String;

begin
  cs := ['a'..'c', 'x', 'z'];
  PrintLn(Show(cs));                                    // expect: [abcxz]
  Include(cs, 'd');
  Exclude(cs, 'a');
  Exclude(cs, 'q');
  PrintLn(Show(cs));                                    // expect: [bcdxz]
  if 'b' in cs then PrintLn('b in');                    // expect: b in
  if not ('a' in cs) then PrintLn('a out');             // expect: a out
  ds := cs * ['a'..'d'];
  PrintLn(Show(ds));                                    // expect: [bcd]
  PrintLn(Show(cs - ds) + Show(ds + ['0'..'2']));       // expect: [xz][012bcd]
  if ds <= cs then PrintLn('subset');                   // expect: subset
  if not (cs <= ds) then PrintLn('not subset');         // expect: not subset
  if cs >= ds then PrintLn('superset');                 // expect: superset
  if ds = ['b', 'c', 'd'] then PrintLn('equal');        // expect: equal
  if ds <> cs then PrintLn('differ');                   // expect: differ
  cs := [];
  if cs = [] then PrintLn('empty');                     // expect: empty
  PrintLn(IntToStr(CountIn('hello world', Vowels)));    // expect: 3
  PrintLn(IntToStr(CountIn('a b,c;d', Separators)));    // expect: 3
  c := 'k';
  if c in ['a'..'z', '_'] then PrintLn('identifier');   // expect: identifier
  if c in Vowels then PrintLn('vowel') else PrintLn('consonant');  // expect: consonant
  AddUpper(cs);
  if ('Q' in cs) and not ('q' in cs) then PrintLn('upper');  // expect: upper
  cs := [Chr(200), #255, 'a'];
  if (#255 in cs) and (Chr(200) in cs) then PrintLn('high chars');  // expect: high chars
  bs := Small + [100];
  total := 0;
  for b in bs do total := total + b;
  PrintLn(IntToStr(total));                              // expect: 304
  if 200 in bs then PrintLn('200');                      // expect: 200
  if not (2 in bs) then PrintLn('no 2');                 // expect: no 2
  ls := ['m'..'p'];
  PrintLn(IntToStr(Ord(Low(TLower))) + ' ' + IntToStr(Ord(High(TLower))));  // expect: 97 122
  txt := '';
  for c in ls do txt := txt + c;
  PrintLn(txt);                                         // expect: mnop
  d := 7;
  PrintLn(IntToStr(d) + ' ' + IntToStr(High(TDigit)) + ' ' + IntToStr(High(Byte)));  // expect: 7 9 255
  txt := 'Hello, World';
  total := 0;
  for c in txt do
    if c in ['A'..'Z', 'a'..'z'] then Inc(total);
  PrintLn(IntToStr(total));                              // expect: 10
end
