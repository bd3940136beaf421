-- A 4-bit counter with synchronous reset and its test bench.
entity counter is
  port (clk, rst : in bit;
        q        : out integer range 0 to 15);
end counter;

architecture rtl of counter is
  signal count : integer range 0 to 15 := 0;
begin
  process (clk)
  begin
    if clk'event and clk = '1' then
      if rst = '1' then
        count <= 0;
      elsif count = 15 then
        count <= 0;
      else
        count <= count + 1;
      end if;
    end if;
  end process;
  q <= count;
end rtl;

entity tb_counter is
end tb_counter;

architecture bench of tb_counter is
  component counter
    port (clk, rst : in bit; q : out integer range 0 to 15);
  end component;
  signal clk, rst : bit := '0';
  signal q : integer range 0 to 15;
begin
  dut : counter port map (clk => clk, rst => rst, q => q);
  clk <= not clk after 10 ns;
  stim : process
  begin
    rst <= '1';
    wait for 25 ns;
    rst <= '0';
    wait for 400 ns;
    assert q = 4 report "counter value unexpected" severity note;
    wait;
  end process;
end bench;
