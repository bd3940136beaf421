architecture a of e is
begin
  x <= a
  y <= b;
end;
