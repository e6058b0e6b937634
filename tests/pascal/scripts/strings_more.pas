// More of the string library: StrUtils' reversing, repeating, testing and replacing, Concat.
begin
  PrintLn(ReverseString('abc') + ' ' + DupeString('ab', 3) + '[' + DupeString('x', 0) + ']');  // expect: cba ababab[]
  PrintLn(Concat('a', 'b', 'c') + Concat('x'));                                  // expect: abcx
  PrintLn(BoolToStr(StartsText('HE', 'hello'), True) + ' ' + BoolToStr(StartsStr('HE', 'hello'), True));  // expect: True False
  PrintLn(BoolToStr(EndsText('LO', 'hello'), True) + ' ' + BoolToStr(EndsStr('lo', 'hello'), True));      // expect: True True
  PrintLn(BoolToStr(ContainsText('Hello', 'ELL'), True) + ' ' + BoolToStr(ContainsStr('Hello', 'ELL'), True));  // expect: True False
  PrintLn(ReplaceStr('a-b-A', 'a', 'x') + ' ' + ReplaceText('a-b-A', 'a', 'x'));  // expect: x-b-A x-b-x
end
