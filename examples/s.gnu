set encoding cp1252
set xlabel 'x (m)'
set ylabel 'tensão (Pa)'
set key top left
set grid
plot 's.dat' using 1:2 with lines lw 2 title 'analítico', 's.dat' using 1:3 with points pt 7 title 'numérico'
