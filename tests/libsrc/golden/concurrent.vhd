architecture a of e is
begin
  u1 : entity work.e port map (a => b);
  u2 : c port map (x, y);
  u3 : work.c generic map (4);
  u4 : c;
  b1 : block begin end block;
  g1 : for i in 0 to 3 generate end generate;
  postponed assert x;
  y <= a after 1 ns, b after 2 ns when en else unaffected;
  u5 : c port map (a => open, b(1) => x);
end;
