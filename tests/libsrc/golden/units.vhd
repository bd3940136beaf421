library ieee; use ieee.std_logic_1164.all;
entity e is end;
package p is end;
package body p is end;
architecture a of e is begin end;
