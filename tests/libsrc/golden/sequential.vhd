architecture a of e is
begin
  process begin
    x := 1;
    lbl : x := 1;
    null;
    p;
    p(a, b);
    s <= a when c else b;
    lbl : loop exit lbl when done; end loop lbl;
    if a then elsif b then else end if;
    wait;
  end process;
end;
