// Sets of enumerations: constructors with ranges, in, Include/Exclude, + - *, = <> <= >=,
// typed set constants, set fields of records, var parameters.
type TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
type TDays = set of TDay;
type TPlan = record Days: TDays; end;
const Weekend: TDays = [Sat, Sun];
var s, t: TDays;
var d: TDay;
var p: TPlan;
function Names(const x: TDays): String;
var k: TDay;
begin
  Result := '';
  for k := Mon to Sun do
    if k in x then Result := Result + IntToStr(Ord(k));
  Result := '[' + Result + ']';
end;
procedure AddDay(var x: TDays; k: TDay);
begin
  Include(x, k);
end;
begin
  s := [Mon, Wed];
  PrintLn(Names(s));
  Include(s, Tue); Exclude(s, Mon); Exclude(s, Sun);
  PrintLn(Names(s));
  if Tue in s then PrintLn('tue in');
  if not (Mon in s) then PrintLn('mon out');
  if s = [Tue, Wed] then PrintLn('equal');
  if s <> [Tue] then PrintLn('differ');
  s := s + [Mon] - [Wed];
  PrintLn(Names(s));
  s := [Mon..Fri] * [Thu..Sun];
  PrintLn(Names(s));
  if [Thu] <= s then PrintLn('subset');
  if s >= [Thu, Fri] then PrintLn('superset');
  if not ([Mon] <= s) then PrintLn('not subset');
  s := [];
  if s = [] then PrintLn('empty');
  PrintLn(Names(Weekend + [Mon]));
  d := Wed;
  t := [d, Succ(Wed)..Fri];
  PrintLn(Names(t));
  AddDay(t, Mon); PrintLn(Names(t));
  p.Days := Weekend; Include(p.Days, Fri);
  PrintLn(Names(p.Days));
  if d in [Tue..Thu] then PrintLn('midweek');
  for d := Mon to Sun do if d in Weekend then Print(IntToStr(Ord(d)));
  PrintLn('');
end
// expect: [02]
// expect: [12]
// expect: tue in
// expect: mon out
// expect: equal
// expect: differ
// expect: [01]
// expect: [34]
// expect: subset
// expect: superset
// expect: not subset
// expect: empty
// expect: [056]
// expect: [234]
// expect: [0234]
// expect: [456]
// expect: midweek
// expect: 56
