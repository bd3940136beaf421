architecture a of e is
begin
  process begin
    x := ;
    y := 1;
  end process;
end;
