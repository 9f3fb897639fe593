set encoding cp1252
set xlabel 'x (m)'
set ylabel 'temperatura (°C)'
set key top left
set grid
plot 'T.dat' using 1:2 with lines lw 2 title 'analítico', 'T.dat' using 1:3 with points pt 7 title 'numérico'
