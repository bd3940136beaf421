architecture a of e is
begin
  process begin
    v := X"1F";
    v := 16#FF#;
    v := a(1 to 3);
    v := f(x => 1, y => 2);
    v := t'(others => '0');
    v := x'range;
    v := s'event;
    v := f[integer return bit]'path_name;
    v := a and b or c;
    v := new t(0 to 3);
    v := new t'(1, 2);
    v := \ext id\;
  end process;
end;
