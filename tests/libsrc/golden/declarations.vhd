architecture a of e is
  function f return integer;
  impure function g return bit is begin return '0'; end function g;
  file f : text is in fname;
  attribute a : integer;
  attribute a of e : entity is 1;
  group g : t (a, b);
  group t is (signal, signal <>);
  signal a, b : bit bus := '0';
  alias c : bit is s(0);
begin
end;
