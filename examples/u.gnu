set encoding cp1252
set xlabel 'x (m)'
set ylabel 'deslocamento (m)'
set key top left
set grid
plot 'u.dat' using 1:2 with lines lw 2 title 'analítico', 'u.dat' using 1:3 with points pt 7 title 'numérico'
