// fpc: skip
// case on strings, array constants of strings, chars.
const Names: array[0..2] of String = ('zero', 'one', 'two');

function Kind(const s: String): String;
begin
  case s of
    'apple', 'pear': Result := 'fruit';
    'carrot': Result := 'vegetable';
  else
    Result := 'unknown';
  end;
end;

var i, vowels: Integer;
var s: String;
var c: Char;

begin
  PrintLn(Kind('pear') + ' ' + Kind('carrot') + ' ' + Kind('stone'));  // expect: fruit vegetable unknown
  for i := Low(Names) to High(Names) do Print(Names[i] + ' ');
  PrintLn('');                                  // expect: zero one two 
  s := 'Education';
  vowels := 0;
  for i := 1 to Length(s) do begin
    c := s[i];
    case c of
      'a', 'e', 'i', 'o', 'u', 'A', 'E', 'I', 'O', 'U': Inc(vowels);
    end;
  end;
  PrintLn(IntToStr(vowels));                    // expect: 5
  if (3 in [1, 3..5]) and not ('z' in ['a'..'y']) then PrintLn('in');  // expect: in
  c := 'a';
  Inc(c);
  PrintLn(c + Chr(Ord(c) + 1));                 // expect: bc
end
