package p is
  alias "+" : bit is s(0);
end;
