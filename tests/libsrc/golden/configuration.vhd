configuration c of work.e is
  attribute a of u1 : label is 1;
  for a
    for all : c use entity work.e; end for;
    for u1 : c end for;
    for g(1) end for;
    for b end for;
  end for;
end;
