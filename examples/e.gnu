set encoding cp1252
set xlabel 'x (m)'
set ylabel 'deformação (m/m)'
set key bottom left
set grid
plot 'e.dat' using 1:2 with lines lw 2 title 'analítico', 'e.dat' using 1:3 with points pt 7 title 'numérico'
